            ___   _   _   ___   ____   ____   _____  _      
           / _ \ | | | | / _ \ |  _ \ |  _ \ | ____|| |     
          | | | || | | || | | || |_/ /| |_/ /|  _|  | |     
          | |_| || |_| || |_| ||  _ \ |  _ \ | |___ | |___  
           \__\_\ \___/  \___/ |_| \_\|____/ |_____||_____| 
Apply form for: Coder 
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ General Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
                                 Handle.:   Silent Kite
                  2 Letter Abbreviation.:   Sk
                              Real Name.:   John O'Brien
                          Other Aliases.:   
                                 E-Mail.:   Jo@Qrb.Org
                         Street Address.:   StraáE 5
                            City, State.:   MNchen, Bavaria
                                Country.:   Germany
                                Zipcode.:   80331
                           Phone Number.:   +49 89 1234567 Ext 99999 And More Di
                            Current Age.:   42
                              Birthdate.:   01/02/80
                      Current Ocupation.:   Xy
                        Current Machine.:   486Dx2 66
                          Past Machines.:   C64/Amiga
                         Current Affils.:   
                Who You Know In Quorbel?:   Nobody Yet
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ Coder Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
                  Languages You Program.:   Pascal, Asm, C
             Which Compilers Do You Use?:   Tp7 & Watcom
        Operational Systems You Program?:   Dos
            How Many Years Of Experience:   6 Years
                Did You Write Bbs Utils?:   Yes, A Door Or Two
       Utils You'Ve Written In The Past.:   Qwk Mailer, L‚Ech
   Hours/Week You Can Devote To Quorbel?:   
        Can You Provide Sources For Qrb?:   Maybe
           What Else Can You Contribute?:   Music Too
   Can You Call Us At Least Once A Week?:   Sure
    Any Additional Comments? Write'Em...:   Thanx 4 Reading!!
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
<EOF>
