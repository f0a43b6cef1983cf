// Load-module configuration block and algorithm signature block.
#include <cstdio>
#include <cstring>

#include "lm_alg.h"

#define LM_IDENTITY "4E31A6D3"

// The loader's header (magic and format version) followed by the title and the key lines.
const char lm_configuration[] =
    "OSELM\0\1\0"
    "OSE load module\0"
    "OSE_LM_IDENTITY=" LM_IDENTITY "\n"
    "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"
    "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"
    "OSE_LM_POOL_SIZE=0x8000\n"
    "OSE_LM_SUPERVISOR_MODE=YES\n"
    "OSE_LM_MAIN_NAME=" LM_IDENTITY "\n"
    "OSE_LM_MAIN_STACK_SIZE=0x1000\n"
    "OSE_LM_MAIN_PRIORITY=20\n";
const unsigned lm_configuration_size = sizeof lm_configuration;

namespace {
unsigned char g_signature[kAlgSignatureBytes];

// "Jul 24 2014" and "20:22:20" to "July 24 2014 20:22:20".
void BuildDate(char* out, size_t size) {
  static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
  static const char kShort[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* date = __DATE__;
  int month = 0;
  for (int m = 0; m < 12; ++m)
    if (std::strncmp(date, kShort + 3 * m, 3) == 0) month = m;
  int day = 0, year = 0;
  std::sscanf(date + 3, "%d %d", &day, &year);
  std::snprintf(out, size, "%s %d %d %s", kMonths[month], day, year, __TIME__);
}

struct SignatureInit {
  SignatureInit() {
    std::memset(g_signature, 0, sizeof g_signature);
    std::strcpy(reinterpret_cast<char*>(g_signature), "Tamsolex Corporation Algorithm");
    char date[64];
    BuildDate(date, sizeof date);
    std::snprintf(reinterpret_cast<char*>(g_signature) + 40, sizeof g_signature - 40,
                  "OS=OSE 4.3.1\nCompiler=GCC %s\nBuilddate=%s\nEncryption=1\nSignature=%s", __VERSION__, date,
                  "6F2A91C4D07E3B5815A9C2E64F0D7B3196E8A25C0F4D1B7E3A96C25D80");
  }
} g_signature_init;
}  // namespace

const unsigned char* AlgSignatureBlock() { return g_signature; }
