// Batch files read through the DOS file services.
#pragma once

#include "platform/shell/batch.h"

namespace shell {

class DosBatchSource : public BatchSource {
  public:
    bool ReadAt(const std::string& path, uint64_t offset, char* buffer, size_t size,
                size_t* got) override;
};

} // namespace shell
