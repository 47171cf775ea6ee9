/*
 * Installs a model context for the guard's lifetime: construction puts in the context's settings
 * store and database state and keeps the database state it replaced, and destruction puts that
 * state back.
 */
#include "database/ModelContext.h"
#include "database/internal/DatabaseStateAccess.h"

#include <utility>

ModelContextGuard::ModelContextGuard() : ModelContextGuard(std::make_unique<ModelContext>(), nullptr) {}

ModelContextGuard::ModelContextGuard(ModelContext &context) : ModelContextGuard(nullptr, &context) {}

// The members are declared in this order, so m_own is filled before m_context may bind to *m_own.
ModelContextGuard::ModelContextGuard(std::unique_ptr<ModelContext> own, ModelContext *context)
    : m_own(std::move(own)), m_context(context != nullptr ? *context : *m_own),
      m_settings(m_context.settings),
      m_previousDatabase(Database::SetState(&m_context.database))
{
}

ModelContextGuard::~ModelContextGuard()
{
    Database::SetState(m_previousDatabase);
}
