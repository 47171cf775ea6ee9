#pragma once

namespace Database {

// The list modes of the records view, one per sort tab. The numbers are what the settings store
// as the list each database last showed, so they never change.
namespace ListMode {
enum Value : int {
    NumberDescending = 0,
    DisplayOrder = 1,
    Reminders = 2,
    ByDate = 3,
    NumberAscending = 4,
    Deleted = 5,
    Calculator = 6,
};
inline constexpr int Count = 7;
} // namespace ListMode

} // namespace Database
