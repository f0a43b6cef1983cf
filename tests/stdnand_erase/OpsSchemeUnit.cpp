// The engine operation tests' scheme, registered in this binary too.
#include "../stdnand_ops/OpsScheme.cpp"
