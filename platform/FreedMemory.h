#pragma once

namespace FreedMemory {

// Hands the pages the allocator keeps from freed blocks back to the system. The allocator keeps
// them for later allocations; after a large structure is freed for good (a search ended, lists
// built in place of their scaffolding) they would otherwise stay counted against the program.
void giveBack();

} // namespace FreedMemory
