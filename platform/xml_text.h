#pragma once

#include <string>

namespace platform {

// The text as XML character data or an attribute value in either kind of quotes; line breaks
// and tabs become references so attribute values keep them.
inline std::string xml_escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "&#x0A;";
            break;
        case '\r':
            out += "&#x0D;";
            break;
        case '\t':
            out += "&#x09;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace platform
