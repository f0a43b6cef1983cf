// Every registered scheme fits into the aligned buffer pool beside the engine
// and its hardware interface, as on the target.
#include <gtest/gtest.h>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "SchemeKit.h"
#include "StdNand.h"

TEST(PoolFit, EngineInterfaceAndEveryRegisteredSchemeFit) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  ASSERT_NE(LM_Phapi::AlignedObjGet(sizeof(StdNand), alignof(StdNand)), nullptr);
  ASSERT_NE(LM_Phapi::AlignedObjGet(sizeof(NANDHardwareAPI), alignof(NANDHardwareAPI)), nullptr);
  const int base = LM_Phapi::AlignedBufCount();
  for (int i = 0; i < BadBlockMgr::iNumBBQEntries; ++i) {
    void* id = nullptr;
    ASSERT_TRUE(BadBlockMgr::BBQ_Ptrs[i](BadBlockMgr::BB_QUERY_UNIQUE_ID, &id));
    std::string msg;
    // A scheme may refuse this geometry or its missing settings; it must never find the pool full.
    u32 code = SchemeKit::RaiseCode([&] { kit.Construct(BBSchemeIdOf(id)); }, &msg);
    EXPECT_NE(code, (u32)EXC_POOL_FULL) << std::hex << "scheme 0x" << BBSchemeIdOf(id) << ": " << msg;
    if (kit.scheme) kit.Destroy();
    ASSERT_EQ(LM_Phapi::AlignedBufCount(), base) << std::hex << "scheme 0x" << BBSchemeIdOf(id);
  }
  std::cout << "[ pool ] engine " << sizeof(StdNand) << " + interface " << sizeof(NANDHardwareAPI) << " of "
            << kAlignedPoolBytes << " bytes\n";
}
