#pragma once
// Standard error held back while a run owns the screen. Libraries print to it (an audio
// library that finds no sound card, a GL driver); on a terminal that text would land in the
// middle of the page, or under the window the program was started from.
namespace pc::process {

class StandardErrorCapture {
  public:
    // Sends standard error to a hidden file when it is a terminal; otherwise (a file, a pipe, a
    // desktop's log) leaves it where it goes.
    StandardErrorCapture();
    // Gives standard error back without showing anything, unless Release came first.
    ~StandardErrorCapture() { Release(false); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Gives standard error back; `show`: the run failed, and what was said may explain why, so
    // it is written there (its start, made safe for a terminal).
    void Release(bool show);

    // The real standard error while it is held back, for a crash to put back; -1 otherwise.
    int real_fd() const { return real_fd_; }

  private:
    int real_fd_ = -1;
    int file_fd_ = -1;
};

}  // namespace pc::process
