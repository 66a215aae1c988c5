// Compiles when a wrapper's result agrees with its width in the service list. Built once as it
// stands, and once with WRONG_WIDTH, which must fail: the check that guards every wrapper
// refuses a width that disagrees.
#include "framework/host_services.h"
#include "framework/host_table.h"

#ifdef WRONG_WIDTH
constexpr Width kItemValueWidth = Width::kByte;
#else
constexpr Width kItemValueWidth = Width::kS16;
#endif

static_assert(ReturnsAtWidth<decltype(&::HostGetItemValue), int32_t, kItemValueWidth>);

int main() {}
