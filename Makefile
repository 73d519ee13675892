# The two set-up commands: `make demo` and `make test`. Both install what is
# missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

# Where `make install` puts the program: PREFIX (default /usr/local) under
# DESTDIR (for packaging; default nothing).
PREFIX ?= /usr/local
DESTDIR ?=
BINDIR = $(DESTDIR)$(PREFIX)/bin
MANDIR = $(DESTDIR)$(PREFIX)/share/man/man1
APPDIR = $(DESTDIR)$(PREFIX)/share/applications
ICONDIR = $(DESTDIR)$(PREFIX)/share/icons/hicolor/scalable/apps

.PHONY: deps build test demo bench clean maps install uninstall deb

deps:
	@./scripts/install-deps.sh

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

maps: build
	./scripts/demo-maps.sh

demo: build
	./scripts/demo.sh

bench: build
	$(BUILD)/kova_bench

# Builds the program if needed (no packages are installed here), then
# copies it (stripped: the build keeps its debug information), the map
# generator, the manual page (with the program's own key and device
# lists), the desktop entry and the icon into place.
install: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target kova
	install -D -m 755 -s $(BUILD)/kova $(BINDIR)/kova
	install -D -m 755 tools/mapgen $(BINDIR)/kova-mapgen
	install -d $(MANDIR)
	./scripts/manpage.py $(BUILD)/kova docs/kova.1.in $(MANDIR)/kova.1
	chmod 644 $(MANDIR)/kova.1
	install -D -m 644 data/kova.desktop $(APPDIR)/kova.desktop
	install -D -m 644 data/kova.svg $(ICONDIR)/kova.svg

# The Debian package (kova_VERSION_ARCH.deb in DEB_DIR, default the build
# folder): what make install puts into /usr, with the copyright file and
# the changelog (scripts/make-deb.sh).
DEB_DIR ?= $(BUILD)
deb: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target kova
	./scripts/make-deb.sh $(BUILD) $(DEB_DIR)

uninstall:
	rm -f $(BINDIR)/kova $(BINDIR)/kova-mapgen $(MANDIR)/kova.1 $(APPDIR)/kova.desktop $(ICONDIR)/kova.svg

clean:
	rm -rf $(BUILD)
