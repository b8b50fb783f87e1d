/*
 * Keeps the installed translators in step with one active language. A change records the language,
 * removes and frees the old translators, installs the new ones and only then emits the signal, so
 * listeners already get the new texts. translators_ owns those that were both loaded and
 * installed; removal and the destructor work from that list.
 */
#include "LanguageDispatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace zelto::ui {

LanguageDispatcher::~LanguageDispatcher() {
    removeTranslators();
}

QString LanguageDispatcher::languageSuffix(int language) {
    switch (language) {
    case Spanish:
        return QStringLiteral("es");
    case English:
        return QStringLiteral("en");
    default:
        return QString();
    }
}

QString LanguageDispatcher::qtLanguage(int language) {
    switch (language) {
    case Spanish:
        return QStringLiteral("es");
    case English:
        return QStringLiteral("en");
    default:
        return QStringLiteral("pt_BR");
    }
}

void LanguageDispatcher::setActiveLanguage(int language) {
    if (language < Portuguese || language > English)
        language = Portuguese;
    // Choosing the same language again does nothing and sends no signal; the first call goes
    // through even for Portuguese, because installed_ is still false.
    if (language == active_ && installed_)
        return;
    active_ = language;
    installed_ = true;
    removeTranslators();
    installTranslators();
    emit languageChanged(language);
}

void LanguageDispatcher::removeTranslators() {
    for (QTranslator* t : translators_) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    translators_.clear();
}

void LanguageDispatcher::installTranslators() {
    // Qt's own texts (the print and file dialogs, standard buttons) follow the
    // module's language, Portuguese included; a machine without Qt's
    // translations keeps them in English.
    auto* qt = new QTranslator;
    if (qt->load(QStringLiteral("qt_") + qtLanguage(active_),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(qt))
        translators_.push_back(qt);
    else
        delete qt;

    const QString suffix = languageSuffix(active_);
    if (suffix.isEmpty())
        return; // the screens' own language
    const QDir dir(QStringLiteral(":/i18n"));
    // For English the pattern is "*_en.qm". Sorting by name fixes the order of installation, and
    // Qt asks the last installed translator first, so the later file name wins when two translate
    // the same text.
    const QStringList files =
        dir.entryList({QStringLiteral("*_%1.qm").arg(suffix)}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        auto* t = new QTranslator;
        if (t->load(dir.filePath(file)) && QCoreApplication::installTranslator(t))
            translators_.push_back(t);
        else
            delete t;
    }
}

} // namespace zelto::ui
