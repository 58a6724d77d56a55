#pragma once

namespace pellora {

// The file facade: uploads and downloads of cloud, history and roaming files. The kit does not
// offer its operations yet; INimbModule::createFile and INimbDovi::getFile hand out null until then.
class INimbFile {
public:
    virtual ~INimbFile() {}
};

}  // namespace pellora
