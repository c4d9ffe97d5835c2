#pragma once

// Reads PDFs the way a person's tools do: poppler's pdftotext and pdffonts, run with an argument
// list (no shell) on a temporary copy of the bytes.
#include <string>
#include <vector>

namespace svctest {

// Standard output of `program args... file`, where file holds `bytes`.
std::string runOnFile(const std::string& program, const std::vector<std::string>& args, const std::string& bytes);
// The PDF's text with all white space removed (extracted text has spaces inside words).
std::string pdfText(const std::string& pdf);
// The same, read row by row as laid out: a label and its amount on one row come out together.
std::string pdfRows(const std::string& pdf);
std::string pdfFonts(const std::string& pdf);
std::string stripSpaces(const std::string& text);

}  // namespace svctest
