#pragma once

// The work panel the main window shows. None until start-up first sets a mode.
enum class WindowMode { None, Start, New, Lock, Main, Edit, Change };
