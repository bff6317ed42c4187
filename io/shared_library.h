// A system library opened when it is first needed rather than linked, so that the programs and
// commands that never use it do not pay for loading and relocating it at every start.
#pragma once

#include <initializer_list>
#include <string>

namespace kelv::io {

class SharedLibrary {
  public:
    // The first of `names` that loads (the soname first: "libXi.so.6"). The library stays loaded
    // for the rest of the process: the desktop libraries keep global state that unloading
    // would leave dangling.
    explicit SharedLibrary(std::initializer_list<const char*> names);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // Why the library or the last symbol asked for is missing: "cannot load libXi.so.6: ...".
    const std::string& Error() const { return error_; }

    // The function `name` of the library or of one it depends on; false (and Error() set) when
    // there is none.
    template <typename Function>
    bool Bind(const char* name, Function*& out) {
        out = reinterpret_cast<Function*>(Symbol(name));
        return out != nullptr;
    }

  private:
    void* Symbol(const char* name);

    void* handle_ = nullptr;
    std::string name_;
    std::string error_;
};

}  // namespace kelv::io
