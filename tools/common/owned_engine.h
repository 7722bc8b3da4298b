// An engine of the tools' own: the library's record in memory this object
// owns, aligned as the library asks, made fresh by the constructor. One
// per output or per player, so that any number render at once.
#ifndef QUAVETTE_TOOLS_COMMON_OWNED_ENGINE_H
#define QUAVETTE_TOOLS_COMMON_OWNED_ENGINE_H

#include <cstdlib>
#include <memory>
#include <new>

#include "quavette.h"

class Engine {
 public:
  Engine() : memory_(static_cast<char *>(operator new(QuavetteEngineSize(), Alignment()))) {
    engine_ = QuavetteEngineInit(memory_.get());
  }
  Engine(const Engine &) = delete;
  Engine &operator=(const Engine &) = delete;
  QuavetteEngine *get() const { return engine_; }

 private:
  static std::align_val_t Alignment() { return std::align_val_t(QuavetteEngineAlignment); }
  struct Release {
    void operator()(char *p) const { operator delete(p, Alignment()); }
  };
  std::unique_ptr<char, Release> memory_;
  QuavetteEngine *engine_;
};

#endif
