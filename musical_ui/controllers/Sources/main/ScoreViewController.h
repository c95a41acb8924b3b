#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "OffGuiWork.h"
#include "QmlController.h"

class Interface;

namespace mivo::qt {

struct ScoreImages;
class ScorePageStore;

// The score pages of the loaded show, in the main window's score view. The pages
// come from the show's enciphered score package ("*.score" in the show folder):
// 16 header bytes, then a tar of PNG images whose names end in their page number.
// The package is read from memory in pieces, off the GUI thread; nothing is
// unpacked to disk. The pages are held once, as the package's PNG bytes, and
// decoded as the view shows them (ScorePageProvider, registered on the engine).
//
// Where there are no pages to show, the view says why (its `message`): they are
// still loading, the show has none, or the package could not be read.
//
// Turning a page in the view moves playback to where that page begins; the view
// itself moves when the player reports the page (SetCurrentPage).
//
// GUI thread only.
class ScoreViewController : public QmlController {
    Q_OBJECT
public:
    // Wraps the main window's score view; reads nothing yet.
    ScoreViewController(QObject* scoreView, std::shared_ptr<Interface> player, QQmlEngine* engine);
    // Stops a reading still under way and waits for it to end.
    ~ScoreViewController() override;

    // Starts reading the package off the GUI thread and returns at once; a
    // reading already under way is stopped first. When the reading ends, the
    // pages go to the view, a package that cannot be (wholly) read reports
    // `error` once, and `imagesLoaded` follows.
    void LoadImages();
    bool IsLoading() const { return reading.IsBusy(); }

    // The digits right before the final extension ("p1_2.png" is 2); 0 when there
    // are none. Any thread.
    static int GetPageNumber(const QString& path);

    // The player reached page `page` (counted from 1).
    void SetCurrentPage(int page);

    // The page image URLs handed to the view, in page order.
    const QStringList& GetImageUrls() const { return imageUrls; }

signals:
    // A reading started by LoadImages has ended and the view shows its outcome.
    void imagesLoaded();

public slots:
    // The user asked for page `page` (counted from 1).
    void currentPageChanged_(int page);

private:
    void StopReading();
    void TakeImages(ScoreImages& images);
    void ShowMessage(const char* message);
    void ReportUnreadable(const std::string& reason);

    std::shared_ptr<Interface> player;
    // Shared with the engine's page provider, which may outlive this controller.
    std::shared_ptr<ScorePageStore> pageStore;
    unsigned pageSet = 0;
    QStringList imageUrls;
    // Last: the reading under way ends before what it hands back to goes.
    OffGuiWork reading;
};

} // namespace mivo::qt
