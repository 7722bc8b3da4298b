# Native build (build/), Windows cross-build (build-win/) and their tests.
CMAKE_GEN := -G Ninja
NATIVE := build
WINDOWS := build-win
SANITIZE := build-asan
JOBS ?= $(shell nproc)

.PHONY: all deps deps-native deps-sanitize deps-web native web windows sanitize sdk python test test-native test-windows render demo fuzz clean

all: native

# Everything, or only what the native build needs (make render asks for no more).
deps:
	@bash scripts/install-deps.sh all

deps-native:
	@bash scripts/install-deps.sh native

deps-sanitize:
	@bash scripts/install-deps.sh sanitize

deps-web:
	@bash scripts/install-deps.sh web

native: deps-native
	cmake -S . -B $(NATIVE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(NATIVE) -j $(JOBS)

# The web player: builds build/web-player/ and serves it on the loopback
# address until Ctrl-C (the folder itself can go on any static host).
WEB_PORT ?= 8064
web: deps-web
	cmake -S . -B $(NATIVE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(NATIVE) -j $(JOBS) --target quavette_web quavette-render
	python3 web/serve.py $(NATIVE)/web-player $(WEB_PORT)

windows: deps native
	cmake -S . -B $(WINDOWS) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DQUAVETTE_NATIVE_BUILD=$(CURDIR)/$(NATIVE)
	cmake --build $(WINDOWS) -j $(JOBS)

# The SDK for Windows programmers: build-win/quavette-sdk-VERSION.zip.
sdk: windows
	cmake --build $(WINDOWS) --target quavette_sdk

# The Python package's wheel, with the shared library in it: build/python/dist/.
python: native
	cmake --build $(NATIVE) --target quavette_wheel
	@ls $(NATIVE)/python/dist/*.whl

sanitize: deps-sanitize
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAVETTE_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)

test-native: deps native sanitize
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)
	ctest --test-dir $(SANITIZE) --output-on-failure -j $(JOBS) -LE slow

test-windows: windows
	ctest --test-dir $(WINDOWS) --output-on-failure

test: test-native test-windows

# The main job: render the first song of a tune to a WAV file (TUNE=file.sid, default the built-in tune).
render: native
	$(NATIVE)/tools/quavette-render $(TUNE)

demo: windows
	bash scripts/run-demo.sh

fuzz: sanitize
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(NATIVE) $(WINDOWS) $(SANITIZE)
