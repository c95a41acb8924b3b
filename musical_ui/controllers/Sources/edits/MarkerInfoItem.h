#pragma once

#include <QMetaType>

#include <string>

// One row of the marker list, carried by signals to the timeline.
struct MarkerInfoItem {
    std::string name;
    // The bar text of the tick; empty for an item made from an event alone.
    std::string location;
    int tick = 0;
};

Q_DECLARE_METATYPE(MarkerInfoItem)
