// Autostart Desktop Entries: reading any file, and writing an entry that reads back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/DesktopEntry.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace varnok::platform::desktop;
using varnok::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // At most 64 bytes go to the name and every byte left goes to the text, so the round trips below
  // meet arbitrary bytes, newlines, quotes and backslashes included.
  const std::string name = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRemainingBytesAsString();

  // Whatever a file holds, reading it ends.
  (void)CommandOf(text);
  (void)FindKey(text, name);
  (void)SplitExec(text);

  Require(UnescapeValue(EscapeValue(text)) == text, "escape then unescape");
  Require(SplitExec(QuoteArgument(text)) == std::vector<std::string>{text},
          "a quoted argument splits back into itself");
  // Nothing in the name or text may change what FindKey reads under Type, and CommandOf has to
  // undo whatever quoting the entry put around the text.
  const std::string entry = AutostartEntry(name, text);
  Require(CommandOf(entry) == text, "an entry's command reads back");
  Require(FindKey(entry, "Type") == "Application", "an entry stays an application");
  return 0;
}
