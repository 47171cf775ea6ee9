#pragma once

#include "database/DatabaseState.h"
#include "foundation/mdlINI.h"

#include <memory>

// The program-wide state below application control: the settings store and the state of the open
// database. The application context holds one; tests of the lower layers make their own.
struct ModelContext {
    SettingsStore settings;
    DatabaseState database;
};

// Installs a model context for its lifetime: mdlINI::Store() and Database::State() are then its
// objects. When it goes it puts back what was installed before, so an early return or a failed
// test assertion never leaves a context installed. Made without an argument it installs a fresh
// context of its own (tests).
class ModelContextGuard {
public:
    ModelContextGuard();
    explicit ModelContextGuard(ModelContext &context);
    ~ModelContextGuard();
    ModelContextGuard(const ModelContextGuard &) = delete;
    ModelContextGuard &operator=(const ModelContextGuard &) = delete;

    [[nodiscard]] ModelContext &operator*() const { return m_context; }
    [[nodiscard]] ModelContext *operator->() const { return &m_context; }

private:
    // Installs context, or own when context is null.
    ModelContextGuard(std::unique_ptr<ModelContext> own, ModelContext *context);

    std::unique_ptr<ModelContext> m_own;
    ModelContext &m_context;
    mdlINI::StoreGuard m_settings;
    DatabaseState *m_previousDatabase;
};
