#pragma once

#include <QStringView>

// Pattern match with the runtime's Like rules, case-sensitive: "*" any run of characters, "?" one
// character, "#" one decimal digit, "[abc]" / "[a-z]" one character of a set, "[!abc]" one
// character outside it. A "[" without its "]" matches nothing.
[[nodiscard]] bool vbLike(QStringView text, QStringView pattern);
