#pragma once

namespace mivo::test {

// Counts the warnings that QML documents raise (binding loops, type and reference
// errors, failed loads: they all name their document or come from the qml/js
// categories) while passing every message on to the previous handler. Picture
// programs fail when the count is not 0.
void InstallQmlWarningCounter();
int QmlWarningCount();

} // namespace mivo::test
