#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this machine lacks.
#   install-deps.sh native    the native build alone (build/: the library, the tools, their tests)
#   install-deps.sh sanitize  the native set and clang with its runtimes (the sanitizer and
#                             fuzzer build, build-asan/)
#   install-deps.sh web       the native set and the web player: clang and wasm-ld for the
#                             module, chromium, node and playwright-core for the browser tests
#   install-deps.sh [all]     everything: also the benchmark, the Windows cross build and what
#                             runs its tests (Wine, a virtual display)
# Another apt-get or dpkg at work (a second run of this script, an update)
# is waited for, not failed on.
set -euo pipefail

part=${1:-all}
case $part in
  native|sanitize|web|all) ;;
  *) echo "usage: $0 [native|sanitize|web|all]" >&2; exit 2 ;;
esac

need=()
have() { command -v "$1" >/dev/null 2>&1; }
pkg_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

have cmake || need+=(cmake)
have ninja || need+=(ninja-build)
have g++ || need+=(g++)
have python3 || need+=(python3)
have 64tass || need+=(64tass)
[ -d /usr/src/googletest ] || need+=(googletest)
[ -f /usr/include/openssl/evp.h ] || need+=(libssl-dev)
# quavette-play plays through ALSA; its tests drive it in a tmux pane.
[ -f /usr/include/alsa/asoundlib.h ] || need+=(libasound2-dev)
have tmux || need+=(tmux)
# The Python package: its tests (pytest, with numpy and without), its wheel
# (Debian's build front end, offline) and the fresh environment the wheel
# is installed into.
py_has() { /usr/bin/python3 -c "import $1" >/dev/null 2>&1; }
py_has pytest || need+=(python3-pytest)
py_has numpy || need+=(python3-numpy)
py_has build || need+=(python3-build)
py_has setuptools || need+=(python3-setuptools)
py_has wheel || need+=(python3-wheel)
pkg_installed python3-venv || need+=(python3-venv)

# The sanitizer and fuzzer runtimes of the clang that is the default here,
# whatever its version: libclang-rt-N-dev for clang N.
clang_runtime() {
  local major
  major=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  [ -n "$major" ] && echo "libclang-rt-$major-dev"
}

if [ "$part" != native ]; then
  have clang++ || need+=(clang)
  runtime=$(clang_runtime || true)
  if [ -n "$runtime" ] && ! pkg_installed "$runtime"; then need+=("$runtime"); fi
fi

if [ "$part" = web ] || [ "$part" = all ]; then
  # The module is built by clang for wasm32 and linked by lld's wasm-ld;
  # the browser tests drive Debian's chromium from node.
  have wasm-ld || have wasm-ld-14 || need+=(lld)
  have chromium || need+=(chromium)
  have node || need+=(nodejs)
  have npm || need+=(npm)
fi

if [ "$part" = all ]; then
  have lld-link || need+=(lld)
  have llvm-dlltool || need+=(llvm)
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  have valgrind || need+=(valgrind)  # bench/callgrind_per_sample.sh
  # bench/peer_comparison.py: the peer player and the measures' arithmetic.
  have sidplayfp || need+=(sidplayfp)
  [ -f /usr/lib/python3/dist-packages/numpy/__init__.py ] || need+=(python3-numpy)
  have i686-w64-mingw32-g++-posix || need+=(g++-mingw-w64-i686 mingw-w64-tools)
  have nasm || need+=(nasm)
  have Xvfb || need+=(xvfb)
  have import || need+=(imagemagick)
  have xdotool || need+=(xdotool)
  have wine || need+=(wine wine32:i386 wine64)
  [ -f /usr/share/wine/fonts/marlett.ttf ] || need+=(fonts-wine)
fi

# playwright-core from the npm registry, pinned by tests/browser/package-lock.json;
# it drives the installed chromium and downloads no browser.
browser_driver() {
  [ "$part" = web ] || [ "$part" = all ] || return 0
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/tests/browser"
  if [ ! -f "$dir/node_modules/playwright-core/package.json" ]; then
    echo "installing playwright-core into $dir"
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}

if [ ${#need[@]} -eq 0 ]; then
  browser_driver
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${need[*]} (run as root, or install them with apt-get)" >&2
  exit 1
fi
echo "installing: ${need[*]}"
if [ "$part" = all ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive

# apt-get waits up to its timeout for dpkg's lock; the lock of the package
# lists it does not wait for, so a refusal for a lock is tried again.
apt_get() {
  local tries=0 log
  log=$(mktemp)
  until apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$log"; do
    if ! grep -qiE 'could not get lock|unable to (acquire|lock)' "$log" || [ $((tries += 1)) -ge 120 ]; then
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    echo "waiting for another package manager to finish" >&2
    sleep 5
  done
  cat "$log" >&2
  rm -f "$log"
}

apt_get update -q
apt_get install -y -q "${need[@]}"
# Installed with clang just now: its runtimes, which need its version.
if [ "$part" != native ] && [ -z "${runtime:-}" ]; then
  runtime=$(clang_runtime || true)
  if [ -n "$runtime" ] && ! pkg_installed "$runtime"; then apt_get install -y -q "$runtime"; fi
fi
browser_driver
