#pragma once

// What the web-service client's tests read and write in their show folders.

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <mivo_networking_http/networking/ShowPackageInfo.h>

#include "NetworkingTestShow.h"

namespace networking_test {

inline std::string ReadAll(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

inline void WriteAll(const std::filesystem::path& path, const QByteArray& content)
{
    std::filesystem::create_directories(path.parent_path());
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The test show kShowId in `showFolder`, with its token, at `base`.
inline mivo::networking::ShowAccount Account(const std::filesystem::path& showFolder, const std::string& base)
{
    mivo::networking::ShowAccount account;
    account.package.id = kShowId;
    account.package.showFolder = showFolder.string();
    account.package.webServiceBase = base;
    account.credentials.showId = kShowId;
    account.credentials.token = kToken;
    return account;
}

} // namespace networking_test
