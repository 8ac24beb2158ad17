// A skin control's property bag text: any text parses or names its bad line, and a parsed
// bag written out parses into the same bag.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "skin/PropertyBag.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace varnok::skin;
using varnok::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = PropertyBag::Parse(text);
  if (const auto* error = std::get_if<BagError>(&parsed)) {
    Require(error->line >= 1 && !error->reason.empty(), "an error names its line");
    return 0;
  }
  const PropertyBag& bag = std::get<PropertyBag>(parsed);
  const std::string written = bag.Text();
  const auto again = PropertyBag::Parse(written);
  Require(std::holds_alternative<PropertyBag>(again), "a written bag parses");
  Require(std::get<PropertyBag>(again) == bag, "parse, write, parse gives the same bag");
  Require(std::get<PropertyBag>(again).Text() == written, "writing is stable");
  return 0;
}
