#pragma once

// The program's own mouse cursors over the records view and the tag box, from the pictures
// arrow.png and hand.png in the program's folder.
enum class MouseCursor { Arrow, Hand };
