/*
 * Layout of quavette_demo_asm.exe: three sections where the default has
 * five or more. Code, constants and the import tables share one read-only
 * section (the loader opens the import address table for writing while it
 * binds it, through the table's data directory, as it does for any image
 * that keeps the table among its constants); the zeroed records take no
 * file space; the resources come last. With three section headers the
 * file's headers fit into 512 bytes.
 */
OUTPUT_FORMAT(pei-i386)

SECTIONS
{
  /* First, so that no later pattern claims these. */
  /DISCARD/ :
  {
    *(.rdata$zzz)   /* compiler identification strings */
    *(.eh_frame*)   /* nothing here unwinds */
    *(.debug*)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    /* The jump stubs of the import libraries: every call here goes through
       the import address table, and a call through a stub would fail the
       link. */
    *libkernel32.a:*(.text)
    *libuser32.a:*(.text)
    *libcomdlg32.a:*(.text)
    *libwinmm.a:*(.text)
  }

  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + (__section_alignment__ < 0x1000 ? . : __section_alignment__) :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    *(.rdata)
    *(SORT(.rdata$*))

    /* No runtime runs constructors before the entry: there must be none. */
    __ctors_start = .;
    KEEP(*(.ctors))
    KEEP(*(.ctors.*))
    KEEP(*(SORT(.CRT$XC*)))
    KEEP(*(SORT(.CRT$XI*)))
    __ctors_end = .;
    ASSERT(__ctors_start == __ctors_end, "static constructors would never run in this program");

    /* The import tables, in the order the loader reads them. The linker
       takes the import directory's place and size from these symbols when
       the tables have no section of their own. */
    . = ALIGN(4);
    ".idata$2" = ABSOLUTE(.) - __image_base__;
    KEEP(SORT(*)(.idata$2))
    KEEP(SORT(*)(.idata$3))
    LONG(0); LONG(0); LONG(0); LONG(0); LONG(0);
    ".idata$4" = ABSOLUTE(.) - __image_base__;
    KEEP(SORT(*)(.idata$4))
    __IAT_start__ = .;
    ".idata$5" = ABSOLUTE(.) - __image_base__;
    KEEP(SORT(*)(.idata$5))
    __IAT_end__ = .;
    ".idata$6" = ABSOLUTE(.) - __image_base__;
    KEEP(SORT(*)(.idata$6))
    KEEP(SORT(*)(.idata$7))
  }

  /* Initialised writable data, should any appear; dropped while empty. */
  .data BLOCK(__section_alignment__) :
  {
    *(.data)
    *(.data2)
    *(SORT(.data$*))
  }

  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }

  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP(*(.rsrc))
    KEEP(*(.rsrc$*))
  }
}
