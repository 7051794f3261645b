#pragma once

// The sound output module's entry point, found by the program's QPluginLoader.

#include <QObject>

#include "ui/sound_output/sound_output_module.h"

namespace tinkvell::sound_output {

class SoundOutputPlugin final : public QObject, public ui::SoundOutputModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TINKVELL_SOUND_OUTPUT_MODULE_IID)
    Q_INTERFACES(tinkvell::ui::SoundOutputModule)

public:
    SoundOutputPlugin() = default;

    [[nodiscard]] std::unique_ptr<ui::SoundPlayer> createPlayer() override;
    [[nodiscard]] std::unique_ptr<ui::SidetoneOutput> createSidetone() override;
    [[nodiscard]] std::unique_ptr<ui::SoundInput> createMicrophone() override;
};

} // namespace tinkvell::sound_output
