/*
 * Finds the preview module's shared library, opens it, looks up its C entry by name and has that
 * make the player. The search stops at the first file that opens and otherwise leaves the loader's
 * last error for the caller. The program's scheduler and error handler go in through the context,
 * and the player comes back owned by the caller.
 */
#include "host/preview/loader/preview_module.h"

#include "host/preview/loader/preview_module_entry.h"
#include "utils/spawn.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <dlfcn.h>

namespace lirva::host::preview {

namespace {

Q_LOGGING_CATEGORY(lcPreviewModule, "lirva.host.preview")

QString lastLoaderError() {
    // dlerror clears its text as it is read and a later loader call may overwrite it, so it is
    // copied right after the dlopen that failed.
    const char *text = dlerror();
    return text != nullptr ? QString::fromLocal8Bit(text) : QString();
}

// The loader searches the run path of the object that calls dlopen: this
// code is linked into the program (or a test's program), whose run path
// names the folder the module is built or installed into.
void *openPreviewModule(QString *error) {
    // A path set here is final: if it fails to open, no other place is tried. An empty value
    // counts as unset.
    const QString chosen = qEnvironmentVariable("LIRVA_PREVIEW_MODULE");
    if (!chosen.isEmpty()) {
        // RTLD_NOW makes an unresolved symbol fail here, with a reason, and not in the middle of
        // playing; RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
        void *handle = dlopen(QFile::encodeName(chosen).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            *error = lastLoaderError();
        }
        return handle;
    }
    // A name without a slash makes dlopen search; a name with one is opened as a path.
    if (void *handle = dlopen(kPreviewModuleFile, RTLD_NOW | RTLD_LOCAL)) {
        return handle;
    }
    *error = lastLoaderError();
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString file = QString::fromLatin1(kPreviewModuleFile);
    // For a program in /opt/app/bin these are /opt/app/bin/libPreviewPlayer.so, then
    // /opt/app/lib/libPreviewPlayer.so.
    for (const QString &candidate :
         {programDir.absoluteFilePath(file),
          QDir::cleanPath(programDir.absoluteFilePath(QStringLiteral("../lib/") + file))}) {
        // A missing file is passed over so that its plain "not found" does not replace a more
        // telling error from before.
        if (!QFileInfo::exists(candidate)) {
            continue;
        }
        if (void *handle =
                dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL)) {
            return handle;
        }
        *error = lastLoaderError();
    }
    return nullptr;
}

void reportToHostGuard(std::exception_ptr error, const QString &trace) {
    utils::reportUncaughtError(std::move(error), trace);
}

} // namespace

std::unique_ptr<platform::MusicPlayer> loadPreviewModulePlayer(utils::Scheduler &scheduler,
                                                               QString *error) {
    QString reason;
    QElapsedTimer clock;
    clock.start();
    // Never closed: the player's output threads and Qt's multimedia plug-in
    // live on in the process.
    void *handle = openPreviewModule(&reason);
    if (handle == nullptr) {
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    // The cast is unchecked: the entry's signature must match PreviewModuleEntry, which the module
    // asserts where it defines it.
    const auto entry =
        reinterpret_cast<PreviewModuleEntry>(dlsym(handle, kPreviewModuleEntrySymbol));
    if (entry == nullptr) {
        if (error != nullptr) {
            *error = QStringLiteral("%1 has no entry point %2")
                         .arg(QLatin1String(kPreviewModuleFile),
                              QLatin1String(kPreviewModuleEntrySymbol));
        }
        return nullptr;
    }
    // The context lives only for the call, but the scheduler in it is used by the player
    // afterwards and must outlive it.
    const PreviewModuleContext context{&scheduler, &reportToHostGuard};
    std::unique_ptr<platform::MusicPlayer> player(entry(&context));
    qCInfo(lcPreviewModule) << "the preview player's module is loaded, in" << clock.elapsed()
                            << "ms";
    return player;
}

} // namespace lirva::host::preview
