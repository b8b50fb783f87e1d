#include "ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <dlfcn.h>
#include <stdexcept>

namespace zelto::host {

ModuleLoader::~ModuleLoader() {
    unload();
}

void ModuleLoader::load(const QString& path) {
    unload();
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw std::runtime_error(std::string("cannot load the module: ") + dlerror());
    auto symbol = [this](const char* name) {
        void* s = dlsym(handle_, name);
        if (!s) {
            const std::string message = std::string("the module has no ") + name;
            dlclose(handle_);
            handle_ = nullptr;
            throw std::runtime_error(message);
        }
        return s;
    };
    dbSync_ = reinterpret_cast<DBSyncFn>(symbol("DBSync"));
    exForm_ = reinterpret_cast<ExFormFn>(symbol("Ex_F_RBalancoPatrimonialFinanceiro"));
    libExit_ = reinterpret_cast<LibExitFn>(symbol("LibExit"));
}

void ModuleLoader::unload() {
    if (!handle_)
        return;
    libExit_();
    dlclose(handle_);
    handle_ = nullptr;
}

// The plug-in lies in the project's private library folder beside the
// program's own, in the build folder as in the installed tree
// (ZELTO_PRIVATE_LIBDIR in CMakeLists.txt).
QString defaultModulePath() {
    const QDir bin(QCoreApplication::applicationDirPath());
    return bin.absoluteFilePath(QStringLiteral("../lib/zelto/libzelto_balanco_financeiro.so"));
}

} // namespace zelto::host
