#pragma once
// Start-up of the three databases.
namespace orvelle {

class Databases {
public:
    // Logs "DB init", finds the folder (DB::initPath), installs the gazetteer (a failure there is
    // logged and start-up goes on) and creates the chart and filter schemas. A chart database that
    // cannot be opened or created throws.
    static void init();
};

} // namespace orvelle
