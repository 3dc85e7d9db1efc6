# КИВО: one command to set up, build and run or test on Debian 12.
PACKAGES := cmake g++ make pkg-config qt6-base-dev libgl-dev qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core \
            libasound2-dev libgtest-dev libgmock-dev libbenchmark-dev python3 speech-dispatcher \
            desktop-file-utils man-db dpkg-dev lintian zlib1g-dev \
            clang libclang-rt-14-dev \
            libzip-dev libxml2-dev libpoppler-cpp-dev libsndfile1-dev libopus-dev libogg-dev \
            sox libsox-fmt-base ffmpeg opus-tools \
            xvfb openbox dbus-daemon at-spi2-core python3-pyatspi xdotool x11-xkb-utils orca
# The free dictionary data the voice builder learns the stress lexicon from: make voice only.
VOICE_PACKAGES := dict-freedict-eng-bul wbulgarian
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps voice-deps install-packages build test run voice bench fuzz clean install deb

deps:
	@$(MAKE) --no-print-directory install-packages NEEDED="$(PACKAGES)"

voice-deps:
	@$(MAKE) --no-print-directory install-packages NEEDED="$(VOICE_PACKAGES)"

install-packages:
	@missing=""; for p in $(NEEDED); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build
	@if [ -x $(BUILD)/bin/kivo ]; then $(BUILD)/bin/kivo; \
	else echo "Здравей! Аз съм КИВО." | iconv -f UTF-8 -t CP1251 | $(BUILD)/bin/kivo-say; fi

voice: build voice-deps
	$(BUILD)/bin/kivo-voicebuild voices/default

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

# libFuzzer harnesses with clang into build-fuzz/; FUZZ_SECONDS=N also runs each for N seconds.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	@if [ -n "$(FUZZ_SECONDS)" ]; then fuzz/run_fuzzers.sh $(FUZZ_SECONDS); fi

# DESTDIR stages the installation (for packaging or a look inside); the programs find their voice
# relative to their own location, so a staged or moved installation runs too.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same files under /usr, in $(BUILD)/.
deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
