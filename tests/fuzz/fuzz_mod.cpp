// The mod reader on arbitrary text: it never reads out of bounds or throws;
// a mod it takes is written back to a text it takes again and writes the
// same (every value it let through is one the writer keeps).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "mods/engine/mod_file.h"

using namespace kessik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ModRead r = readModText(text);
  if (!r.problem.empty()) {
    require(r.problem.find('\n') == std::string::npos);
    return 0;
  }
  const std::string written = modText(r.mod);
  const ModRead again = readModText(written);
  require(again.problem.empty());
  require(modText(again.mod) == written);
  return 0;
}
