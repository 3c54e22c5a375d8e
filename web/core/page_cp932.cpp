// CP932 in the page: the browser's Shift_JIS decoder, which is Windows'
// CP932 with its NEC and IBM rows (musl's iconv, in the module, knows only
// JIS X 0208). It refuses what CP932 does not define but the single bytes
// 0xA0 and 0xFD to 0xFF, which iconv's CP932 maps to private-use characters
// and the page's decoder refuses: such a text takes the replacement road.
#include <emscripten.h>

#include "cp932.h"

// clang-format off
EM_JS(int, page_cp932_to_utf8, (const char* bytes, std::size_t length, char* out, std::size_t capacity), {
  try {
    const text = new TextDecoder('shift_jis', { fatal: true }).decode(HEAPU8.subarray(bytes, bytes + length));
    const encoded = new TextEncoder().encode(text);
    if (encoded.length > capacity) return -1;
    HEAPU8.set(encoded, out);
    return encoded.length;
  } catch (error) {
    return -1;
  }
});
// clang-format on

namespace gpx {

bool cp932_to_utf8(std::string_view bytes, std::span<char> utf8, std::size_t& length) {
  const int written = page_cp932_to_utf8(bytes.data(), bytes.size(), utf8.data(), utf8.size());
  if (written < 0) return false;
  length = static_cast<std::size_t>(written);
  return true;
}

}  // namespace gpx
