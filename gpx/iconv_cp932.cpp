// CP932 through iconv.
#include <iconv.h>

#include "cp932.h"

namespace gpx {

bool cp932_to_utf8(std::string_view bytes, std::span<char> utf8, std::size_t& length) {
  static iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // The converter is kept between calls, and one that failed midway could leave its state behind;
  // this puts it back to the start.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* out = utf8.data();
  std::size_t out_left = utf8.size();
  // Invalid bytes and too little room both end here, with length left as it was.
  if (iconv(converter, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) return false;
  if (iconv(converter, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) return false;
  length = utf8.size() - out_left;
  return in_left == 0;
}

}  // namespace gpx
