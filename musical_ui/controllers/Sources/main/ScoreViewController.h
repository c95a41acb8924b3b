#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

#include "QmlController.h"

#include <mivo_security/ScorePages.h>

class Interface;

namespace mivo_sec {
class CipherStream;
}

namespace mivo::qt {

// The score pages of the loaded show, in the main window's score view. The pages
// come from the show's enciphered score package ("*.score" in the show folder):
// 16 header bytes, then a tar of PNG images whose names end in their page number.
// The package is read from memory in pieces; nothing is unpacked to disk.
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
    ~ScoreViewController() override;

    // Reads the package and hands the pages to the view. A package that cannot be
    // deciphered or read leaves the view without pages and reports `error` once.
    void LoadImages();
    // Opens the show's package; false when the show has none.
    bool DecryptScoreFile();
    // Reads the pages out of the opened package, within bounds on their number
    // and size.
    void GenerateArchive();

    // The digits right before the final extension ("p1_2.png" is 2); 0 when there
    // are none.
    static int GetPageNumber(const QString& path);

    // The player reached page `page` (counted from 1).
    void SetCurrentPage(int page);

    // The page images handed to the view, in page order.
    const QStringList& GetImageUrls() const { return imageUrls; }

public slots:
    // The user asked for page `page` (counted from 1).
    void currentPageChanged_(int page);

private:
    void ReadPages();
    void ReportUnreadable(const std::string& reason);

    std::shared_ptr<Interface> player;
    std::unique_ptr<mivo_sec::CipherStream> scoreStream;
    mivo_sec::ScorePages archivePages;
    QList<std::pair<int, QString>> pages;
    QStringList imageUrls;
};

} // namespace mivo::qt
