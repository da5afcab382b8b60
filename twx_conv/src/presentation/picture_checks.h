#pragma once

#include "twx2/twx2_container.h"

#include <QThreadPool>

#include <future>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Decodes the pictures of the files of one presentation to check them, on a few threads and
// while later files are still arriving and being read, so that the check adds little to the
// conversion. A picture that does not decode as its type is left out, with the elements that
// show it, when the presentation is made. Each picture is decoded once and its pixels dropped.
class PictureChecks {
public:
    PictureChecks();
    // Waits for the checks still running: they read the pictures' bytes.
    ~PictureChecks();
    PictureChecks(const PictureChecks&) = delete;
    PictureChecks& operator=(const PictureChecks&) = delete;

    // Starts checking the pictures of the container at that place of the presentation's list.
    void start(std::size_t index, const Twx2Container& container);
    // Waits for the started checks and leaves out of the containers the pictures that failed,
    // each with a warning, and the image elements that show them (listed as left out). True
    // when something was left out.
    bool apply(std::vector<Twx2Container>& containers);

    // Pictures decoded so far: one per distinct picture, however many files and names hold it.
    std::size_t decoded() const { return _byContent.size(); }

private:
    using Fault = std::optional<std::string>;
    struct Check {
        std::string filename;
        std::shared_future<Fault> fault;
    };

    QThreadPool _pool;
    std::map<std::size_t, std::vector<Check>> _pending;
    // Equal pictures (of several files, or under several names) are decoded once.
    std::map<std::pair<std::string, QByteArray>, std::shared_future<Fault>> _byContent;
};
