#pragma once
// Loads the balance sheet module and calls its three exports, as the suite's
// host does: DBSync with the open session, the report export from the menu,
// LibExit before unloading.
#include "module/ModuleExports.h"

#include <QString>

namespace zelto::host {

class ModuleLoader {
public:
    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Throws std::runtime_error with the loader's message when it fails.
    void load(const QString& path);
    void dbSync(void* session) const { dbSync_(0, session, 0); }
    void openReport(bool modal) const { exForm_(0, modal ? 1u : 0u, 0); }
    // LibExit, then unload.
    void unload();
    bool isLoaded() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
    DBSyncFn dbSync_ = nullptr;
    ExFormFn exForm_ = nullptr;
    LibExitFn libExit_ = nullptr;
};

// Where the module is installed beside the host program.
QString defaultModulePath();

} // namespace zelto::host
