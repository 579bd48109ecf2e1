#pragma once
// Texts of CAD files into the drawing's CP932.

#include <QString>

#include <string>

namespace korvo::cadkit {

// Resolves "\U+XXXX" escapes and MTEXT formatting ("\P" paragraph breaks
// become line feeds, font and colour switches and braces go); the rest stays
// as it is.
QString ResolveCadEscapes(QString text, bool mtext);

// Decodes a DXF string by the file's version and code page: UTF-8 from
// AC1021 on, else the code page ("ANSI_932" and unknown pages keep their
// bytes as CP932, "ANSI_125x" are single-byte pages).
QString DecodeDxfString(const std::string& raw, const std::string& acadVer, const std::string& codePage);

}  // namespace korvo::cadkit
