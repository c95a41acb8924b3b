#pragma once

#include <InterfaceTestShow.h>

#include <map>
#include <string>

namespace mixer_page_test {

// A one-song show of our own in `folder/<name>`: each track (id: name) plays one
// note after its program change; ids not listed stay empty, so they are no voice.
std::string WriteShow(const interface_test::TempFolder& folder, const std::string& name,
    const std::map<unsigned short, std::string>& tracks);

} // namespace mixer_page_test
