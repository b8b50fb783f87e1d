// The library's start and its three exports. The exports catch nothing: an
// error while one runs reaches the host.
#include "ModuleApplication.h"
#include "ModuleExports.h"

namespace {

zelto::module::ModuleApplication* application = nullptr;

__attribute__((constructor)) void libraryStart() {
    application = new zelto::module::ModuleApplication();
    application->start();
}

__attribute__((destructor)) void libraryUnload() {
    // LibExit has released the objects; the application object goes with the library.
    delete application;
    application = nullptr;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) ZELTO_REGISTER_CALL void DBSync(std::uint32_t, void* session,
                                                                       std::uint32_t) {
    application->dbSync(static_cast<zelto::db::Connection*>(session));
}

__attribute__((visibility("default"))) ZELTO_REGISTER_CALL void
Ex_F_RBalancoPatrimonialFinanceiro(std::uint32_t, std::uint32_t modal, std::uint32_t) {
    application->openReport((modal & 0xFFu) != 0);
}

__attribute__((visibility("default"))) ZELTO_REGISTER_CALL void LibExit() {
    application->exit();
}
}
