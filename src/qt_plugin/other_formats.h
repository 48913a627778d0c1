// Telling apart the bytes of formats that others read, so that a nameless
// file of a screen's length is taken for a screen only when it is no
// other format's: Qt asks our plugin before its own readers.
#pragma once

#include <QByteArray>

namespace other_formats {

// Whether nameless bytes are a bare screen: a screen file's exact length,
// not text, and no header that a reader beside Qt or the MIME database
// knows.
bool NamelessScreen(const QByteArray& Bytes);

}  // namespace other_formats
