/*
 * Returns the registered hooks, or inert defaults while none are registered or after
 * setHooks(nullptr).
 */
#include "database/DatabaseHooks.h"

namespace Database {
namespace {
DatabaseHooks g_defaults;
DatabaseHooks *g_hooks = nullptr;
} // namespace

DatabaseHooks &hooks()
{
    return g_hooks != nullptr ? *g_hooks : g_defaults;
}

void setHooks(DatabaseHooks *hooks)
{
    g_hooks = hooks;
}

} // namespace Database
