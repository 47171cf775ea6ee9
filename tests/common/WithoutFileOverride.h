#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {

// Takes from the calling thread the capabilities that let the superuser write where the folder's rights
// forbid it, and gives them back at the end of the scope. Capabilities belong to each thread, so the
// rest of the test process keeps them. `dropped()` says whether the thread now obeys the folder's rights.
class WithoutFileOverride
{
public:
    WithoutFileOverride()
    {
        if (::geteuid() != 0) {
            dropped_ = true;
            return;
        }
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        changed_ = ::syscall(SYS_capset, &header_, reduced) == 0;
        dropped_ = changed_;
    }
    ~WithoutFileOverride()
    {
        if (changed_)
            static_cast<void>(::syscall(SYS_capset, &header_, saved_));
    }
    WithoutFileOverride(const WithoutFileOverride &) = delete;
    WithoutFileOverride &operator=(const WithoutFileOverride &) = delete;

    bool dropped() const { return dropped_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
    bool dropped_ = false;
};

} // namespace TestSupport
