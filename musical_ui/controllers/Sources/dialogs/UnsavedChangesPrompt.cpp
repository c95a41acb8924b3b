#include "UnsavedChangesPrompt.h"

#include "DialogTypeText.h"
#include "InputDialogController.h"

namespace mivo::qt::UnsavedChangesPrompt {

std::unique_ptr<InputDialogController> Show(const std::string& text, const QString& acceptText,
    const QString& cancelText, QObject* parent, QQmlEngine* engine, QWindow* owner)
{
    return Show(text, "Unsaved Changes", acceptText, cancelText, parent, engine, owner);
}

std::unique_ptr<InputDialogController> Show(const std::string& text, const std::string& title,
    const QString& acceptText, const QString& cancelText, QObject* parent, QQmlEngine* engine, QWindow* owner)
{
    auto prompt = std::make_unique<InputDialogController>(
        text, title, kDialogWarning, parent, engine, nullptr, owner);
    prompt->SetProperty(QStringLiteral("acceptButtonText"), acceptText);
    prompt->SetProperty(QStringLiteral("cancelButtonText"), cancelText);
    prompt->SetProperty(QStringLiteral("negateButtonText"), QStringLiteral("Cancel"));
    prompt->SetProperty(QStringLiteral("showNegateButton"), true);
    prompt->SetProperty(QStringLiteral("showInputField"), false);
    prompt->SetProperty(QStringLiteral("escToNegate"), true);
    prompt->SetProperty(QStringLiteral("visible"), true);
    return prompt;
}

} // namespace mivo::qt::UnsavedChangesPrompt
