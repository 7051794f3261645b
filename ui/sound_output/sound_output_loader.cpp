#include "ui/sound_output/sound_output_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include "ui/framework/log.h"
#include "ui/sound_output/plugin/sound_output_config.h"
#include "ui/sound_output/sound_output_module.h"

namespace tinkvell::ui {

namespace {

// The module file chosen by setSoundOutputModulePath(); empty for the default.
QString& chosenModulePath()
{
    static QString path;
    return path;
}

} // namespace

QString defaultSoundOutputModulePath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                           QStringLiteral(TINKVELL_SOUND_OUTPUT_MODULE_RELDIR) + u'/' +
                           QStringLiteral(TINKVELL_SOUND_OUTPUT_MODULE_FILE));
}

QString soundOutputModulePath()
{
    const QString& chosen = chosenModulePath();
    return chosen.isEmpty() ? defaultSoundOutputModulePath() : chosen;
}

void setSoundOutputModulePath(const QString& path) { chosenModulePath() = path; }

SoundOutputModule* loadSoundOutputModule()
{
    const QString path = soundOutputModulePath();
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcTinkvell).noquote() << QStringLiteral("no sound output module at %1").arg(path);
        return nullptr;
    }
    // Without unload() the library and its root object stay for the rest of the run.
    QPluginLoader loader(path);
    auto* module = qobject_cast<SoundOutputModule*>(loader.instance());
    if (module == nullptr) {
        qCWarning(lcTinkvell).noquote()
            << QStringLiteral("cannot load the sound output module %1: %2")
                   .arg(path, loader.errorString());
    }
    return module;
}

QString noSoundDeviceMessage()
{
    return QString::fromUtf16(u"找不到声音输出设备（或声音服务没有运行），无法播放！");
}

} // namespace tinkvell::ui
