#pragma once

#include <QQmlApplicationEngine>
#include <QQuickItem>

#include <memory>
#include <string>

class Interface;

namespace mivo {
class ShowManager;
}

namespace edits_test {

// The edit panel view made offscreen by a QML engine of its own, with the module
// paths the program uses.
class EditPanelView {
public:
    EditPanelView();
    ~EditPanelView();

    QQuickItem* Panel() const { return panel.get(); }
    QQuickItem* Child(const char* property) const;
    QQmlApplicationEngine* Engine() { return &engine; }

private:
    QQmlApplicationEngine engine;
    std::unique_ptr<QQuickItem> panel;
};

} // namespace edits_test
