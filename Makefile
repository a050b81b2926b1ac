# Entry points. `make run` builds everything and starts the reader on the demo issue;
# `make test` builds everything and runs the whole suite. Both install what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WEB_BUILD  ?= build-web
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
UNDERRUN_SECONDS ?= 600
CMAKE_FLAGS ?=
PREFIX     ?= /usr/local

.PHONY: all deps configure build run web test test-asan bench fuzz soak format clean install

# Debian's emscripten finds its JavaScript tools (acorn) only with this.
EM_ENV = NODE_PATH=/usr/share/nodejs

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/issue && ../bin/vellaxo

# DESTDIR, when set, is put in front of PREFIX (for packaging).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The reader in the browser: $(BUILD)/web/ holds the page, the host script, the engine as
# WebAssembly and the demo issue. The web build has its own folder and builds incrementally.
web: configure
	cmake --build $(BUILD) -j $(JOBS) --target demo_issue
	test -f $(WEB_BUILD)/CMakeCache.txt || \
	  $(EM_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	$(EM_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target vellaxo_web
	rm -rf $(BUILD)/web.new && mkdir -p $(BUILD)/web.new
	cp src/platform/web/page/index.html src/platform/web/page/host.js \
	   $(WEB_BUILD)/bin/vellaxo.js $(WEB_BUILD)/bin/vellaxo.wasm "$(BUILD)/issue/Vx#4.exe" $(BUILD)/web.new/
	rm -rf $(BUILD)/web && mv $(BUILD)/web.new $(BUILD)/web

test: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	$(MAKE) web
	bench/run-all $(BUILD) $(UNDERRUN_SECONDS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run-all $(FUZZ_BUILD) $(FUZZ_SECONDS)

soak: build
	cd $(BUILD) && VX_MONKEY_EVENTS=20000 ctest --output-on-failure -R Monkey

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
