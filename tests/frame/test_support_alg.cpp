/*
 * Defines TestAlg's two static counters, both zero before any test.
 */
#include "FrameFixture.h"
int TestAlg::live = 0;
int TestAlg::destroyed = 0;
