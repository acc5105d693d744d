#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/value.h"

namespace data {

// Number and date conventions, like a host's regional settings. The default
// is Thai: "฿", ",", "." and the Thai month names. The server's settings hold
// the installation's; each session carries them to what it formats.
struct FormatSettings {
  std::string thousandSeparator = ",";
  std::string decimalSeparator = ".";
  std::string currencyString = "฿";
  std::array<std::string, 12> longMonthNames = {"มกราคม",  "กุมภาพันธ์", "มีนาคม",    "เมษายน",
                                                "พฤษภาคม", "มิถุนายน",  "กรกฎาคม",  "สิงหาคม",
                                                "กันยายน",  "ตุลาคม",   "พฤศจิกายน", "ธันวาคม"};
  std::array<std::string, 12> shortMonthNames = {"ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.", "พ.ค.", "มิ.ย.",
                                                 "ก.ค.", "ส.ค.", "ก.ย.", "ต.ค.",  "พ.ย.", "ธ.ค."};
};

// Formats a number with a picture of '#', '0', ',' and '.' and literal text,
// such as "#,###.00 ": '0' forces a digit, '#' shows one only when needed (so
// "#,###.00" gives ".50" for one half), ',' asks for thousands separators.
// A negative value gets a leading minus sign.
std::string formatFloat(std::string_view pattern, Currency value, const FormatSettings& settings);

// Formats like a printf-style "%W.Pn": thousands separators, exactly P
// decimals, at least W characters wide, a leading minus sign when negative.
std::string formatNumber(std::string_view pattern, Currency value, const FormatSettings& settings);

// Formats a date with "yyyy", "yy", "mmmm", "mmm", "mm", "m", "dd", "d",
// "hh", "nn", "ss"; "MM" in the place of a month reads as the month, and any
// other character prints as it stands. Text in double or single quotes is
// printed literally.
std::string formatDateTime(std::string_view pattern, const DateTime& value,
                           const FormatSettings& settings);

}  // namespace data
