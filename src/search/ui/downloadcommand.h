#pragma once

// The download command as the search sees it (the DownLoad button's handler).
class DownloadCommand {
public:
    virtual void PButtonDownLoad_Click() = 0;

protected:
    ~DownloadCommand() = default;
};
