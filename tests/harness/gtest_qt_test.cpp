/*
 * Checks that the gtest harness already has a QGuiApplication, and that QPainter can draw into a
 * QImage under it.
 */
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(Harness, QtApplicationExistsAndPaints)
{
    // The test does not create the application itself; it must already exist when the test starts.
    ASSERT_NE(QGuiApplication::instance(), nullptr);
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, 4, 4, Qt::black);
    // The painter is ended before the pixels are read back.
    painter.end();
    // (1,1) lies inside the black 4x4 corner; (6,6) lies outside it and stays white.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(6, 6), QColor(Qt::white));
}
