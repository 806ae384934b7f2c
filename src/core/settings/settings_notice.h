#pragma once
// Loading the settings at start-up, with what the user should be told about the stored ones.
namespace orvelle {

class Settings;
struct Tr;

// App::loadSettings, and more: unreadable settings text also gets a copy of the preferences file
// kept aside (copyAside; the text itself stays until the next save), and a preferences file that
// cannot be read at all is moved aside (keepAside), so the next save starts a new one. notice
// says which, or stays empty.
Settings& loadSettingsTelling(Tr& notice);

} // namespace orvelle
