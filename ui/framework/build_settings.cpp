#include "ui/framework/build_settings.h"

#include "ui/framework/tinkvell_build_config.h"

namespace tinkvell::ui {

MakerDetails makerDetails()
{
    return {QString::fromUtf8(config::kMakerName), QString::fromUtf8(config::kMakerQq),
            QString::fromUtf8(config::kQqGroups)};
}

QString orNoneYet(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? QString::fromUtf16(kNoneYet) : trimmed;
}

QString fillMakerDetails(QString text, const MakerDetails& details)
{
    text.replace(QLatin1String("{{MAKER_NAME}}"), orNoneYet(details.name));
    text.replace(QLatin1String("{{MAKER_QQ}}"), orNoneYet(details.qq));
    text.replace(QLatin1String("{{QQ_GROUPS}}"), orNoneYet(details.groups));
    return text;
}

} // namespace tinkvell::ui
